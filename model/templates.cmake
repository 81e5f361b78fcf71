target_sources(brelvo_model PRIVATE
    settings.cpp settings.h
    xtemplate.cpp xtemplate.h
    xtemplatelist.cpp xtemplatelist.h)
