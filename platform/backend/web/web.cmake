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
  --pre-js ${web}/page_keys.js --js-library ${web}/backend_web.js
  -sASYNCIFY -sASYNCIFY_IMPORTS=kestravon_wait -sASYNCIFY_IGNORE_INDIRECT
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET kestravon_layer_web APPEND PROPERTY INTERFACE_LINK_DEPENDS
  ${web}/page_keys.js ${web}/backend_web.js)

# The Japanese face, cut down to the characters the game draws (which
# tests/game/page_face_test.cpp checks).
kestravon_text_face(kestravon_page_face ${page}/NotoSansCJKjp-Bold.otf ${web}/page_characters.txt)

# The page's files beside the program; page.js names the files it fetches.
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  list(APPEND picture_names "'${name}'")
endforeach()
list(JOIN picture_names ", " KESTRAVON_PAGE_PICTURES)
configure_file(${web}/page.js ${page}/page.js @ONLY)
configure_file(${web}/index.html ${page}/index.html COPYONLY)
set(copied)
foreach(picture ${KESTRAVON_PICTURES})
  get_filename_component(name ${picture} NAME)
  add_custom_command(OUTPUT ${page}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${page}/${name}
    DEPENDS ${picture} VERBATIM)
  list(APPEND copied ${page}/${name})
endforeach()
add_custom_target(kestravon_page ALL DEPENDS ${copied})
add_dependencies(kestravon_page kestravon_page_face)
