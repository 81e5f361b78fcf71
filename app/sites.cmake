# Addresses the program talks to. A build that nobody configured points at the reserved
# ".invalid" domain, so it sends nothing anywhere; each can also be overridden per user in
# the application settings.
set(BRELVO_UPDATE_SERVER "https://updates.brelvo.invalid/" CACHE STRING
    "Base address of the update server (updates.xml is fetched from its root)")
set(BRELVO_HELP_SITE "https://help.brelvo.invalid/" CACHE STRING
    "Base address of the help site (help pages are under wiki/)")
set(BRELVO_WEB_SITE "https://www.brelvo.invalid/" CACHE STRING
    "Home page of the product's web site")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/siteaddresses.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS
    BRELVO_UPDATE_SERVER="${BRELVO_UPDATE_SERVER}"
    BRELVO_HELP_SITE="${BRELVO_HELP_SITE}"
    BRELVO_WEB_SITE="${BRELVO_WEB_SITE}")
