# Writes the page's service worker, OUTPUT, from TEMPLATE: the page's FILES
# (names in the folder PAGE, separated by ";") and its version, a digest of
# their contents. Run by web.cmake's rule, after every file is made.
set(digests "")
set(names "")
foreach(name ${FILES})
  file(SHA256 ${PAGE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 KESTRAVON_PAGE_VERSION "${digests}")
string(SUBSTRING ${KESTRAVON_PAGE_VERSION} 0 16 KESTRAVON_PAGE_VERSION)
list(JOIN names ", " KESTRAVON_PAGE_FILES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
