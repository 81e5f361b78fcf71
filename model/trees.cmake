target_sources(brelvo_model PRIVATE
    account.cpp
    account.h
    accountlist.cpp
    accountlist.h
    envelope.cpp
    envelope.h
    envelopelist.cpp
    envelopelist.h
    treelist.h
    treenode.h
    treepartcheck.h)
