# mirl_add_library(<name> SOURCES <files>... [PUBLIC <targets>...] [PRIVATE <targets>...] [AUTOMOC]
#                  [PIC])
#
# A static library mirl_<name> (alias mirl::<name>) of one subsystem, in src/<name>/. Its front
# door is src/<name>/include/mirl/<name>/: the only folder it puts on the include path of those
# who link it. Everything else in src/<name>/ stays private, and a header of a library that is not
# linked is not found, so an include from the wrong layer fails to build; and a link the layer table
# (cmake/MirlLayers.cmake) does not allow stops the configuration. AUTOMOC is for libraries whose
# classes declare Qt signals. PIC is for libraries the Python module links too: their code goes
# into a shared object, so it is position-independent; calls within it stay direct and inlinable
# (-fno-semantic-interposition), so the programs that link it run as fast as before. A library
# without SOURCES is its headers alone (an interface library).
include(MirlLayers)

function(mirl_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "AUTOMOC;PIC" "" "SOURCES;PUBLIC;PRIVATE")
    mirl_check_layer_links(${name} ${arg_PUBLIC} ${arg_PRIVATE})
    set(target mirl_${name})
    if(NOT arg_SOURCES)
        add_library(${target} INTERFACE)
        add_library(mirl::${name} ALIAS ${target})
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
        target_link_libraries(${target} INTERFACE ${arg_PUBLIC})
        target_compile_features(${target} INTERFACE cxx_std_20)
        return()
    endif()
    file(GLOB headers CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/include/mirl/${name}/*.hpp)
    add_library(${target} STATIC ${arg_SOURCES} ${headers})
    add_library(mirl::${name} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES AUTOMOC ${arg_AUTOMOC})
    if(arg_PIC)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
        target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    endif()
    mirl_warnings(${target})
endfunction()
