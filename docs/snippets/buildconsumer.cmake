# Installs the build into a scratch prefix, then builds the getting-started program against it,
# once with find_package(Calvix) and once with pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGV}\n${output}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)

file(GLOB pc_files ${prefix}/lib*/pkgconfig/calvix.pc ${prefix}/lib/*/pkgconfig/calvix.pc)
list(GET pc_files 0 pc_file)
# Point the installed package at the scratch prefix, whatever prefix it was configured with.
file(READ ${pc_file} pc_text)
string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${prefix}" pc_text "${pc_text}")
set(pc_dir ${WORK_DIR}/pkgconfig)
file(WRITE ${pc_dir}/calvix.pc "${pc_text}")
file(MAKE_DIRECTORY ${WORK_DIR}/pkg-config-build)
file(COPY ${SOURCE_DIR}/main.cpp ${SOURCE_DIR}/build-with-pkg-config.sh DESTINATION ${WORK_DIR}/pkg-config-build)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND sh build-with-pkg-config.sh WORKING_DIRECTORY ${WORK_DIR}/pkg-config-build
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config build failed\n${output}")
endif()
# Without an argument the program prints its usage and exits with 2: it found the library.
execute_process(COMMAND ${WORK_DIR}/pkg-config-build/list-categories RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 2)
    message(FATAL_ERROR "the pkg-config build does not run (${result})\n${output}")
endif()
