// The fade component: a closed library whose one class the game holds an
// instance of for the whole run and otherwise leaves alone.
#pragma once

#if defined(_WIN32)
#if defined(FADE_BC_BUILD)
// fade_bc.def exports the constructor and destructor by ordinal; an export
// declared here would also name them and every other member.
#define FADE_BC_API
#else
#define FADE_BC_API __declspec(dllimport)
#endif
#else
#define FADE_BC_API __attribute__((visibility("default")))
#endif

class FADE_BC_API FADEBASECOMPONENT {
public:
    FADEBASECOMPONENT();
    virtual ~FADEBASECOMPONENT();

    FADEBASECOMPONENT(const FADEBASECOMPONENT&) = delete;
    FADEBASECOMPONENT& operator=(const FADEBASECOMPONENT&) = delete;

    // How many components exist in this process; the library's own bookkeeping.
    static int Live();

protected:
    int level_;
};

class FADE_BC_API IFADE : public FADEBASECOMPONENT {
public:
    IFADE();
    ~IFADE() override;
};
