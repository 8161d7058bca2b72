# Writes the site's service worker from its template: the list of files it caches and a version
# made from their contents, so that any change to the site gives a new cache.
# cmake -DSITE=<site folder> -DFILES=<file;…> -DTEMPLATE=<service_worker.js.in> -P this file
set(digest_input "")
set(listed "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} file_hash)
  string(APPEND digest_input "${file} ${file_hash}\n")
  string(APPEND listed "  './${file}',\n")
endforeach()
string(SHA256 site_hash "${digest_input}")
string(SUBSTRING ${site_hash} 0 16 NOVRA_SITE_VERSION)
set(NOVRA_SITE_FILES "${listed}")
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
