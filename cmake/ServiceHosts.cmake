# Compiled-in host of every outside service, as "host" or "host:port" (port 80 when left out).
# Live services (rdap whois tranco openpagerank pool dynadot wayback) go over https (WHOIS over TCP) to
# their public host until overridden; an override sends them over plain http to host:port.
# Services without a public host get a placeholder under .invalid; point them somewhere with
# --service-host at run time.
set(QUORVEL_SERVICE_HOST_DEFAULTS
    registry   "www.cnnic.cn"                   "CNNIC registry, daily deletion files"
    backorder  "backorder.quorvel.invalid"      "drop-catching site, backorder search"
    baidu      "www.baidu.com"                  "Baidu web search"
    yahoo      "siteexplorer.search.yahoo.com"  "Yahoo site-explorer search"
    alexadata  "data.alexa.com"                 "Alexa data service"
    alexasite  "www.alexa.com"                  "Alexa site-information page"
    registrar  "panda.www.net.cn"               "registrar availability check"
    icp        "icp.quorvel.invalid"            "ICP filing look-up"
    prrelay    "prrelay.quorvel.invalid"        "vendor's PageRank relay"
    toolbarpr  "toolbarqueries.google.com"      "Google toolbar PageRank service"
    lookup     "lookup.quorvel.invalid"         "domain-deletion look-up page"
    update     "update.quorvel.invalid"         "vendor's update service"
    rdap       "data.iana.org"                  "RDAP bootstrap (registry servers come from it)"
    whois      "whois.cnnic.cn:43"              "CNNIC WHOIS, port 43"
    tranco     "tranco-list.eu"                 "Tranco popularity list"
    openpagerank "openpagerank.com"             "OpenPageRank API"
    pool       "www.pool.com"                   "Pool.com deleting-domains list"
    dynadot    "www.dynadot.com"                "Dynadot backorder list"
    wayback    "web.archive.org"                "Wayback Machine CDX server")

set(QUORVEL_SERVICE_KEYS "")
list(LENGTH QUORVEL_SERVICE_HOST_DEFAULTS _count)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE 0 ${_last} 3)
  math(EXPR _h "${_i} + 1")
  math(EXPR _d "${_i} + 2")
  list(GET QUORVEL_SERVICE_HOST_DEFAULTS ${_i} _key)
  list(GET QUORVEL_SERVICE_HOST_DEFAULTS ${_h} _host)
  list(GET QUORVEL_SERVICE_HOST_DEFAULTS ${_d} _doc)
  string(TOUPPER "${_key}" _upper)
  set(QUORVEL_HOST_${_upper} "${_host}" CACHE STRING "Host of the ${_doc} (host or host:port)")
  if(NOT QUORVEL_HOST_${_upper} MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "QUORVEL_HOST_${_upper}: \"${QUORVEL_HOST_${_upper}}\" is not host or host:port")
  endif()
  list(APPEND QUORVEL_SERVICE_KEYS ${_key})
endforeach()
unset(_count)
unset(_last)
