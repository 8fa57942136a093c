# FreeType for the page, built with emscripten from the Debian source package
# of the version the desktop build links, which scripts/web.sh fetches into
# KESTRAVON_FREETYPE_SOURCE. The options that reach the drawing are Debian's:
# its patched ftoption.h (subpixel rendering on), its drivers and hinting
# engines. What the page leaves out (zlib, bzip2, libpng, HarfBuzz, Brotli)
# only opens compressed, colour bitmap and WOFF2 fonts, which the page has none of.
set(KESTRAVON_FREETYPE_SOURCE "" CACHE PATH "FreeType's source tree, for the web build")
if(NOT EXISTS "${KESTRAVON_FREETYPE_SOURCE}/include/freetype/config/ftoption.h")
  message(FATAL_ERROR "No FreeType source in '${KESTRAVON_FREETYPE_SOURCE}': bash scripts/web.sh build fetches it.")
endif()

include(ExternalProject)
set(kestravon_freetype_prefix ${CMAKE_BINARY_DIR}/freetype)
ExternalProject_Add(kestravon_freetype
  SOURCE_DIR ${KESTRAVON_FREETYPE_SOURCE}
  BINARY_DIR ${kestravon_freetype_prefix}/build
  INSTALL_DIR ${kestravon_freetype_prefix}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  BUILD_BYPRODUCTS ${kestravon_freetype_prefix}/lib/libfreetype.a)

# The include folder is made by the install; the imported target needs it to exist.
file(MAKE_DIRECTORY ${kestravon_freetype_prefix}/include/freetype2)
add_library(Freetype::Freetype STATIC IMPORTED)
set_target_properties(Freetype::Freetype PROPERTIES
  IMPORTED_LOCATION ${kestravon_freetype_prefix}/lib/libfreetype.a
  INTERFACE_INCLUDE_DIRECTORIES ${kestravon_freetype_prefix}/include/freetype2)
add_dependencies(Freetype::Freetype kestravon_freetype)
