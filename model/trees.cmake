target_sources(brelvo_model PRIVATE trees.placeholder.cpp)
