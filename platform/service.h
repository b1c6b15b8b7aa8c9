// The slot of a system service that tests can replace.

#pragma once

// A system service that tests can replace: the real implementation serves
// until a replacement is installed; installing nullptr brings the real one back.
// The slot lives in the platform library, so every module sees the same one.
#define SW_SERVICE_SLOT(Type)                                                                                          \
public:                                                                                                                \
    static Type &instance();                                                                                           \
    static void install(Type *replacement);                                                                            \
                                                                                                                       \
private:                                                                                                               \
    static Type *s_installed;

#define SW_SERVICE_SLOT_DEFINE(Type, RealType)                                                                         \
    Type *Type::s_installed = nullptr;                                                                                 \
    Type &Type::instance()                                                                                             \
    {                                                                                                                  \
        static RealType real;                                                                                          \
        return s_installed ? *s_installed : real;                                                                      \
    }                                                                                                                  \
    void Type::install(Type *replacement)                                                                              \
    {                                                                                                                  \
        s_installed = replacement;                                                                                     \
    }
