target_sources(brelvo_model PRIVATE store.placeholder.cpp)
