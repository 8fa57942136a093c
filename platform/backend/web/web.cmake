# The web backend and its page: the program built with emscripten, the page
# that shows it, the pictures and the Japanese face, all in page/ of the build.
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

# The page's files, compressed as gzip by zopfli (page.js unpacks them): the pictures,
# the Japanese face cut down to the characters the game draws (which
# tests/game/page_face_test.cpp checks) and the program (the top folder's
# kestravon_page_program).
find_program(KESTRAVON_ZOPFLI zopfli REQUIRED)
function(kestravon_page_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$0\" -c \"$1\" > \"$2\"" ${KESTRAVON_ZOPFLI} ${input} ${output}
    DEPENDS ${input} VERBATIM)
endfunction()

set(face ${CMAKE_CURRENT_BINARY_DIR}/web/NotoSansCJKjp-Bold.otf)
kestravon_text_face(kestravon_page_face ${face} ${web}/page_characters.txt)
kestravon_page_gzip(${face} ${page}/NotoSansCJKjp-Bold.otf.gz)
set(packed ${page}/NotoSansCJKjp-Bold.otf.gz)
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND picture_names "'${name}'")
  kestravon_page_gzip(${picture} ${page}/${name}.gz)
  list(APPEND packed ${page}/${name}.gz)
endforeach()

# The page itself; page.js names the files it fetches.
list(JOIN picture_names ", " KESTRAVON_PAGE_PICTURES)
configure_file(${web}/page.js ${page}/page.js @ONLY)
configure_file(${web}/index.html ${page}/index.html COPYONLY)
add_custom_target(kestravon_page ALL DEPENDS ${packed})
add_dependencies(kestravon_page kestravon_page_face)
