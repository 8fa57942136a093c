# The web backend and its page: the program built with emscripten (into
# program/ of the build), the page that shows it, the pictures and the
# Japanese face, its icons, manifest and service worker, all in page/.
# Included by platform/CMakeLists.txt.
set(page ${CMAKE_BINARY_DIR}/page)
set(platform ${CMAKE_CURRENT_SOURCE_DIR})
set(web ${CMAKE_CURRENT_LIST_DIR})

# The page's face lookup (text/face_lookup.h): its one face, in a table.
kestravon_layer_part(kestravon_layer_page_faces text/web SOURCES text/web/face_table.cpp READS text)
list(APPEND kestravon_layer_parts kestravon_layer_page_faces)
kestravon_layer(kestravon_layer_web backend/web backend/web/backend_web.cpp backend/web/maths.cpp)
target_link_options(kestravon_layer_web INTERFACE
  --pre-js ${web}/page_keys.js "SHELL:--js-library ${web}/backend_web.js" "SHELL:--js-library ${web}/page_texts.js"
  -sASYNCIFY -sASYNCIFY_IMPORTS=kestravon_wait -sASYNCIFY_IGNORE_INDIRECT
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET kestravon_layer_web APPEND PROPERTY INTERFACE_LINK_DEPENDS
  ${web}/page_keys.js ${web}/backend_web.js ${web}/page_texts.js)

# The page's files, compressed as gzip by zopfli (page.js unpacks them): the
# program, the pictures and the Japanese face cut down to the characters the
# game draws (which tests/game/page_face_test.cpp checks).
find_program(KESTRAVON_ZOPFLI zopfli REQUIRED)
function(kestravon_page_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -c \"$1\" > \"$2\"" ${KESTRAVON_ZOPFLI} ${input} ${output}
    DEPENDS ${input} VERBATIM)
endfunction()

set(page_files)
foreach(part kestravon.js kestravon.wasm)
  kestravon_page_gzip(${CMAKE_BINARY_DIR}/program/${part} ${page}/${part}.gz)
  list(APPEND page_files ${part}.gz)
endforeach()
set(face ${CMAKE_CURRENT_BINARY_DIR}/web/NotoSansCJKjp-Bold.otf)
kestravon_text_face(kestravon_page_face ${face} ${web}/page_characters.txt)
kestravon_page_gzip(${face} ${page}/NotoSansCJKjp-Bold.otf.gz)
list(APPEND page_files NotoSansCJKjp-Bold.otf.gz)
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND picture_names "'${name}'")
  kestravon_page_gzip(${picture} ${page}/${name}.gz)
  list(APPEND page_files ${name}.gz)
endforeach()

# The page's icons, from the shapes of the game's icons (scripts/make_assets.py),
# at the sizes browsers ask a web app for, named by its manifest.
file(MAKE_DIRECTORY ${page}/icons)
set(icons)
foreach(size 72 96 144 180 192 512)
  set(icon ${PROJECT_SOURCE_DIR}/packaging/icons/web/kestravon-${size}.png)
  add_custom_command(OUTPUT ${page}/icons/kestravon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${page}/icons/kestravon-${size}.png DEPENDS ${icon} VERBATIM)
  list(APPEND page_files icons/kestravon-${size}.png)
  list(APPEND icons "{\"src\": \"icons/kestravon-${size}.png\", \"sizes\": \"${size}x${size}\", \"type\": \"image/png\"}")
endforeach()
list(JOIN icons ",\n    " KESTRAVON_PAGE_ICONS)

# The page itself (page.js names the files it fetches), its manifest, and the
# service worker that keeps all of them.
list(JOIN picture_names ", " KESTRAVON_PAGE_PICTURES)
configure_file(${web}/page.js ${page}/page.js @ONLY)
configure_file(${web}/index.html ${page}/index.html COPYONLY)
configure_file(${web}/manifest.webmanifest ${page}/manifest.webmanifest @ONLY)
list(APPEND page_files index.html page.js manifest.webmanifest)
list(TRANSFORM page_files PREPEND ${page}/ OUTPUT_VARIABLE page_paths)
add_custom_command(OUTPUT ${page}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${page} "-DFILES=${page_files}" -DTEMPLATE=${web}/service_worker.js
    -DOUTPUT=${page}/sw.js -P ${web}/service_worker.cmake
  DEPENDS ${page_paths} ${web}/service_worker.js ${web}/service_worker.cmake
  VERBATIM)
add_custom_target(kestravon_page ALL DEPENDS ${page}/sw.js)
add_dependencies(kestravon_page kestravon kestravon_page_face)
