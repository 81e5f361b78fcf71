# The document and its data file.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
target_sources(brelvo_model PRIVATE
    brelvodata.h brelvodata.cpp
    deflatedevice.h deflatedevice.cpp
    inflatedevice.h inflatedevice.cpp)
target_link_libraries(brelvo_model PRIVATE ZLIB::ZLIB Threads::Threads)
