# The logo: drawn by our own tool at build time, then compiled in as a byte array.
# Provides the static library velkor_logo (kLogoPng, kLogoPngSize; see src/app/logo.h).
# Needs the imported target PkgConfig::STB.

add_executable(velkor-make-logo ${PROJECT_SOURCE_DIR}/tools/make_logo.cpp)
target_link_libraries(velkor-make-logo PRIVATE PkgConfig::STB)

set(VELKOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VELKOR_LOGO_PNG ${VELKOR_GENERATED_DIR}/logo.png)
set(VELKOR_LOGO_CPP ${VELKOR_GENERATED_DIR}/logo_png.cpp)

# Depending on the tool's target re-draws the logo exactly when the tool is rebuilt.
add_custom_command(
    OUTPUT ${VELKOR_LOGO_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKOR_GENERATED_DIR}
    COMMAND velkor-make-logo ${VELKOR_LOGO_PNG}
    DEPENDS velkor-make-logo
    COMMENT "Drawing the logo"
    VERBATIM)

add_custom_command(
    OUTPUT ${VELKOR_LOGO_CPP}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${VELKOR_LOGO_PNG} -DOUTPUT=${VELKOR_LOGO_CPP}
            -DHEADER=app/logo.h -DARRAY=kLogoPng -DSIZE=kLogoPngSize
            -P ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake
    DEPENDS ${VELKOR_LOGO_PNG} ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake
    COMMENT "Embedding the logo"
    VERBATIM)

add_library(velkor_logo STATIC ${VELKOR_LOGO_CPP})
target_include_directories(velkor_logo PUBLIC ${PROJECT_SOURCE_DIR}/src)
