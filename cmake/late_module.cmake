# A module of the program's own, which src/modules/late_module.cpp loads after the window
# is up: a shared object beside the program in the build tree (install.cmake installs it
# where the loader looks), exporting only its one C entry, so that its copy of anything it
# shares with the program stays its own.
#   lirvanto_add_late_module(NAME ENTRY_SOURCE LIBRARY)
function(lirvanto_add_late_module name entry_source library)
    add_library(${name} MODULE ${entry_source})
    target_link_libraries(${name} PRIVATE ${library})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL)
endfunction()
