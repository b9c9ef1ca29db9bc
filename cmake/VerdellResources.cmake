# Files made by a tool of the build can take the place of a resource set's file of the
# same name (the room generator's room and textures, a baked tone-mapping table, rendered
# stills). Register them before resources/ is added; the top-level list adds it after the
# product, so any folder added before it can call this.
#
#   verdell_resource_file(SET room|view NAME <file name> FILE <absolute path>
#                         [DEPENDS <targets or files>...])
#
# DEPENDS names what makes the file (its custom target, or the custom command's outputs),
# so the set is embedded again whenever the file is made anew.
function(verdell_resource_file)
    cmake_parse_arguments(R "" "SET;NAME;FILE" "DEPENDS" ${ARGN})
    if(NOT R_SET MATCHES "^(room|view)$" OR NOT R_NAME OR NOT R_FILE)
        message(FATAL_ERROR "verdell_resource_file: SET room|view, NAME and FILE are needed")
    endif()
    if(NOT IS_ABSOLUTE "${R_FILE}")
        message(FATAL_ERROR "verdell_resource_file: FILE must be an absolute path: ${R_FILE}")
    endif()
    get_property(done GLOBAL PROPERTY VERDELL_RESOURCE_SETS_MADE)
    if(done)
        message(FATAL_ERROR "verdell_resource_file(${R_SET} ${R_NAME}): the sets are already made; register before resources/ is added")
    endif()
    set_property(GLOBAL PROPERTY "VERDELL_RESOURCE_FILE_${R_SET}/${R_NAME}" "${R_FILE}")
    set_property(GLOBAL PROPERTY "VERDELL_RESOURCE_DEPENDS_${R_SET}/${R_NAME}" "${R_DEPENDS}")
    set_property(GLOBAL APPEND PROPERTY VERDELL_RESOURCE_FILES "${R_SET}/${R_NAME}")
endfunction()
