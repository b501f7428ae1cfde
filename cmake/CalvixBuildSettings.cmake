# calvix_build_settings: warnings, warnings as errors, sanitizers and Qt's string-safety
# definitions. Every target of this project links it PRIVATE, so none of this reaches a
# project that builds against the installed package.
add_library(calvix_build_settings INTERFACE)
target_compile_features(calvix_build_settings INTERFACE cxx_std_17)
target_compile_options(calvix_build_settings INTERFACE
    -Wall -Wextra
    $<$<BOOL:${CALVIX_WERROR}>:-Werror>)
if(CALVIX_SANITIZE)
    target_compile_options(calvix_build_settings INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(calvix_build_settings INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(calvix_build_settings INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)

# calvix_set_install_rpath(<target>...): installed programs find the library next to their own
# prefix ($ORIGIN/../lib), so a moved or custom-prefix install runs without LD_LIBRARY_PATH.
function(calvix_set_install_rpath)
    file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endfunction()
