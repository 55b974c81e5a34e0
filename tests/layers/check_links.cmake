cmake_minimum_required(VERSION 3.25)
# cmake -DMODULES=<cmake folder> -DLIBRARY=<library> -DTARGETS=<targets> [-DROW=<row>]
#       -P check_links.cmake
# Checks the links of LIBRARY against the layer table, as mirl_add_library() does; ROW, its fields
# parted by ':' rather than '|', is a row added to the table for the check.
list(APPEND CMAKE_MODULE_PATH ${MODULES})
include(MirlLayers)
if(ROW)
    string(REPLACE ":" "|" row "${ROW}")
    list(APPEND MIRL_LAYERS "${row}")
endif()
separate_arguments(targets UNIX_COMMAND "${TARGETS}")
mirl_check_layer_links(${LIBRARY} ${targets})
