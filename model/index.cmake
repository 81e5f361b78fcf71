target_sources(brelvo_model PRIVATE
    xfilter.h xfilter.cpp
    xindex.h xindex.cpp
    xsort.h xsort_p.h xsort.cpp xsortkeys.cpp
    xsearchreplace.h xsearchreplace.cpp
    xmanager_index.cpp
)
