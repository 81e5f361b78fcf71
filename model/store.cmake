target_sources(brelvo_model PRIVATE
    xdate.h xdata.h xdata.cpp
    xkidmap.h xkidmap.cpp
    xitem.h xitem.cpp xitemxfer.cpp xitemsplit.cpp
    xmanager.h xmanager.cpp xmanager_create.cpp
    modelerror.h
)
