# The project's version, from project(VERSION), as a generated header for the
# programs: target appversion, #include "app/Version.h".
configure_file(${PROJECT_SOURCE_DIR}/app/Version.h.in ${PROJECT_BINARY_DIR}/generated/app/Version.h @ONLY)
add_library(appversion INTERFACE)
target_include_directories(appversion INTERFACE ${PROJECT_BINARY_DIR}/generated)
