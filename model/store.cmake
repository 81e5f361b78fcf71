target_sources(brelvo_model PRIVATE
    xdata.h xdata.cpp
    xitem.h xitem.cpp xitemxfer.cpp xitemsplit.cpp
    xmanager.h xmanager.cpp xmanager_create.cpp
)
