# Writes the page from its template with the leaderboard service it reads.
#   cmake -DTEMPLATE=index.html.in -DOUT=index.html -DURL=<base url> -DKEY=<key> -P page.cmake
# The page is static, so the service is fixed when it is built. Only a scheme and a host
# (with an optional port) are accepted: the URL goes into an attribute and into the
# Content-Security-Policy, so nothing that could break out of either gets there.
string(REGEX REPLACE "/+$" "" url "${URL}")
set(SERVICE_URL "")
set(CONNECT_SRC "'none'")
if(NOT url STREQUAL "")
  if(url MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    set(SERVICE_URL "${url}")
    set(CONNECT_SRC "${url}")
  else()
    message(WARNING "VEXTARIS_SUPABASE_URL \"${URL}\" is not a scheme and a host "
      "(like https://example.supabase.co): the site is built without the global table.")
  endif()
endif()
set(SERVICE_KEY "")
if(KEY MATCHES "^[A-Za-z0-9_.-]*$")
  set(SERVICE_KEY "${KEY}")
else()
  message(WARNING "VEXTARIS_SUPABASE_KEY holds characters no publishable key has: "
    "the site is built without the global table.")
  set(SERVICE_URL "")
  set(CONNECT_SRC "'none'")
endif()
configure_file(${TEMPLATE} ${OUT} @ONLY)
