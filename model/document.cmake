# The document and its data file.
find_package(ZLIB REQUIRED)
target_sources(brelvo_model PRIVATE
    brelvodata.h brelvodata.cpp
    inflatedevice.h inflatedevice.cpp)
target_link_libraries(brelvo_model PRIVATE ZLIB::ZLIB)
