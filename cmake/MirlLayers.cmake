# The layers: which library may use which. This table is the one place the edges are declared;
# mirl_add_library() refuses a link it does not allow, and tests/layers checks every include of
# every library's sources and headers against it.
#
# Row: <library>|<libraries it may use>|<Qt modules it may use>
# A library may also use whatever those libraries may use; a row with no Qt module is Qt-free.
set(MIRL_LAYERS
    "model||"
    "base|model|"
    "shell|base model|"
    "scenario|base model|"
    "csv|base model|"
    "sweep|scenario csv base model|"
    "compare|scenario base model|"
    "dashboard|shell model|"
    "qtext||Core"
    "chart|qtext shell model|Core Gui Svg"
    "raster|qtext shell|Core Gui"
    "platform|base raster qtext shell model|Core Gui Widgets"
    "classroom|dashboard scenario base qtext model|Core Network HttpServer WebSockets"
    "app|base chart classroom compare csv dashboard platform qtext scenario shell model|Core Gui Svg Widgets Network HttpServer WebSockets"
    "cli|base compare csv model scenario sweep chart dashboard shell raster qtext|Core Gui Svg"
    "python|sweep scenario base model|"
)

# mirl_layer_has_row(<library> <var>): sets <var> to whether <library> has a row.
function(mirl_layer_has_row library var)
    set(found FALSE)
    foreach(row IN LISTS MIRL_LAYERS)
        if(row MATCHES "^${library}\\|")
            set(found TRUE)
        endif()
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# mirl_layer_row(<library> <uses-var> <qt-var>): the row of <library>; <uses-var> is set to every
# library it may use, those it names and theirs in turn, <qt-var> to its Qt modules. A library
# with no row is an error, and so is a row that uses a library needing a Qt module it does not
# list itself (a program free of Qt Widgets cannot use a library that needs them).
function(mirl_layer_row library uses_var qt_var)
    set(found FALSE)
    foreach(row IN LISTS MIRL_LAYERS)
        string(REPLACE "|" ";" fields "${row}|")
        list(GET fields 0 name)
        if(name STREQUAL library)
            list(GET fields 1 uses)
            list(GET fields 2 qt)
            set(found TRUE)
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "library '${library}' has no row in the layer table (cmake/MirlLayers.cmake)")
    endif()
    separate_arguments(uses UNIX_COMMAND "${uses}")
    separate_arguments(qt UNIX_COMMAND "${qt}")
    set(closure "")
    foreach(used IN LISTS uses)
        mirl_layer_row(${used} deeper deeper_qt)
        list(APPEND closure ${used} ${deeper})
        foreach(module IN LISTS deeper_qt)
            if(NOT module IN_LIST qt)
                message(FATAL_ERROR "'${library}' uses '${used}', which needs Qt ${module}: the "
                                    "layer table (cmake/MirlLayers.cmake) does not let '${library}' use it")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES closure)
    set(${uses_var} "${closure}" PARENT_SCOPE)
    set(${qt_var} "${qt}" PARENT_SCOPE)
endfunction()

# mirl_check_layer_links(<library> <targets>...): stops with an error naming the first link the
# table does not allow (another mirl_ library, or a Qt module).
function(mirl_check_layer_links library)
    mirl_layer_row(${library} uses qt)
    foreach(target IN LISTS ARGN)
        if(target MATCHES "^mirl_(.+)$")
            if(NOT CMAKE_MATCH_1 IN_LIST uses)
                string(REPLACE ";" " " shown "${uses}")
                message(FATAL_ERROR "mirl_${library} may not link ${target}: the layer table "
                                    "(cmake/MirlLayers.cmake) lets it use only: ${shown}")
            endif()
        elseif(target MATCHES "^Qt6?::(.+)$")
            if(NOT CMAKE_MATCH_1 IN_LIST qt)
                string(REPLACE ";" " " shown "${qt}")
                message(FATAL_ERROR "mirl_${library} may not link ${target}: the layer table "
                                    "(cmake/MirlLayers.cmake) lets it use the Qt modules: ${shown}")
            endif()
        endif()
    endforeach()
endfunction()
