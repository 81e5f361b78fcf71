target_sources(brelvo_model PRIVATE templates.placeholder.cpp)
