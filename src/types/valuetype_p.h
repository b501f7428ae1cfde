// Internal header, not part of the public API.
#ifndef CALVIX_VALUETYPE_P_H
#define CALVIX_VALUETYPE_P_H

// The special members every value type shares: the record is complete only in the .cpp.
#define CALVIX_VALUE_TYPE_MEMBERS(Type)                                                                                \
    Type::Type()                                                                                                       \
        : d(new Type##Private)                                                                                         \
    {                                                                                                                  \
    }                                                                                                                  \
    Type::Type(const Type &other) = default;                                                                           \
    Type::Type(Type &&other) noexcept = default;                                                                       \
    Type &Type::operator=(const Type &other) = default;                                                                \
    Type::~Type() = default;

// A plain getter/setter pair over one field of the record.
#define CALVIX_PROPERTY(Type, ValueType, getter, setter)                                                               \
    ValueType Type::getter() const                                                                                     \
    {                                                                                                                  \
        return d->getter;                                                                                              \
    }                                                                                                                  \
    void Type::setter(const ValueType &value)                                                                          \
    {                                                                                                                  \
        d->getter = value;                                                                                             \
    }

// The same for values passed by value (numbers, enums, booleans).
#define CALVIX_SCALAR_PROPERTY(Type, ValueType, getter, setter)                                                        \
    ValueType Type::getter() const                                                                                     \
    {                                                                                                                  \
        return d->getter;                                                                                              \
    }                                                                                                                  \
    void Type::setter(ValueType value)                                                                                 \
    {                                                                                                                  \
        d->getter = value;                                                                                             \
    }

#endif
