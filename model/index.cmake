target_sources(brelvo_model PRIVATE index.placeholder.cpp)
