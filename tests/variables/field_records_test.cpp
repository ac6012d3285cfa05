// References of known type read and write a plain field in place once a read of the table's class
// has recorded where the member lies; each case compares that with the accessor's own read and write.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/exception.h"
#include "support/sample_table.h"
#include "variables/value_sources.h"

namespace {

// Written as tools/vargen writes the accessor of an instance field.
#define FRAY_FIELD_VAR(Class, Type, Member, Reads, Writes)                                               \
    class Class final : public Variable<Type> {                                                          \
    public:                                                                                              \
        Class() {                                                                                        \
            UseFieldRecords(variables::detail::kPlainField<Type, decltype(&SampleTable::Member)>, Reads, \
                            Writes);                                                                     \
        }                                                                                                \
        Type GetValue(IVariableTable* table) const override {                                            \
            ++reads;                                                                                     \
            return variables::As<SampleTable>(table)->Member;                                            \
        }                                                                                                \
        void SetValue(IVariableTable* table, Type value) override {                                      \
            ++writes;                                                                                    \
            if (Writes) variables::As<SampleTable>(table)->Member = std::move(value);                    \
        }                                                                                                \
        Type* FieldAddress(IVariableTable* table) const override {                                       \
            return variables::detail::FieldOf<Type>(&SampleTable::Member,                                \
                                                    variables::As<SampleTable>(table));                  \
        }                                                                                                \
        std::string variableName() const override { return #Member; }                                    \
        std::type_index variableTableType() const override { return typeid(SampleTable); }               \
        mutable int reads = 0;                                                                           \
        int writes = 0;                                                                                  \
    };

// The two flags ask for reads and writes in place, and they take effect only if the member really
// is a plain field of the accessor's type. The counters go up whenever the accessor itself is
// called, so a count that stands still proves that a reference went straight to the member.
FRAY_FIELD_VAR(FieldFloat, float, f, true, true)
FRAY_FIELD_VAR(FieldInt, std::int32_t, i, true, true)
FRAY_FIELD_VAR(FieldBoolReadOnly, bool, b, true, false)
FRAY_FIELD_VAR(FieldSelf, SampleTable*, self, true, true)
// The member is an int: the accessor converts, so the reference must not read it as a float.
FRAY_FIELD_VAR(FieldIntAsFloat, float, i, true, true)

#undef FRAY_FIELD_VAR

static_assert(variables::detail::kPlainField<float, decltype(&SampleTable::f)>);
// The types must match exactly. Reading the bytes of an int as a float would give a meaningless
// number instead of the converted value.
static_assert(!variables::detail::kPlainField<float, decltype(&SampleTable::i)>);
// A const member is ruled out as well, since a record could also be used for writing.
static_assert(!variables::detail::kPlainField<float, const float SampleTable::*>);
// An ordinary pointer, as the address of a static member has, names no place inside an object, so
// there is no offset to record.
static_assert(!variables::detail::kPlainField<float, float*>);

// SampleTable as a virtual base: its place in the object differs between these two classes.
class VirtualSample : public Marker, public virtual SampleTable {};
// The extra base and the padding shift the virtual SampleTable to another distance from the start
// than in VirtualSample alone. An offset learned from one class would therefore hit the wrong
// bytes in the other.
class WiderVirtualSample : public OtherTable, public VirtualSample {
public:
    std::string name() const override { return "wider"; }
    NumericModTable* modTable() override { return nullptr; }
    double pad[3] = {};
};

// Many classes with SampleTable at a different place each, more than the records hold.
template <int N>
struct Padding {
    virtual ~Padding() = default;
    // The array grows by 8 bytes with each N, which pushes the SampleTable part of Padded further
    // back, to a different place for each class.
    char bytes[N * 8] = {};
};
template <int N>
class Padded : public Padding<N>, public SampleTable {};

// The index is raised by one because Padding<0> would declare an array of length zero. With 24
// indices the padding runs from 8 to 192 bytes.
template <int... N>
void AddPadded(std::vector<std::unique_ptr<SampleTable>>& out, std::integer_sequence<int, N...>) {
    (out.push_back(std::make_unique<Padded<N + 1>>()), ...);
}

// Gives 29 objects, each of a different class: five written out and 24 padded ones. The plain
// SampleTable must stay first, because tests rely on index 0 being the class that is recorded
// first.
std::vector<std::unique_ptr<SampleTable>> Tables() {
    std::vector<std::unique_ptr<SampleTable>> tables;
    tables.push_back(std::make_unique<SampleTable>());
    tables.push_back(std::make_unique<DerivedSample>());
    tables.push_back(std::make_unique<DeepSample>());
    tables.push_back(std::make_unique<VirtualSample>());
    tables.push_back(std::make_unique<WiderVirtualSample>());
    AddPadded(tables, std::make_integer_sequence<int, 24>());
    return tables;
}

// Converting from SampleTable picks that class's own table part, even in an object such as
// WiderVirtualSample that has another one through OtherTable.
IVariableTable* AsTable(SampleTable& table) {
    return &table;
}

TEST(FieldRecords, ReferencesReadAndWriteWhatTheAccessorReadsAndWritesOverEveryTableClass) {
    auto accessor = std::make_shared<FieldFloat>();
    const Struct<float>::Ref ref(accessor);
    ASSERT_TRUE(accessor->readsField());
    ASSERT_TRUE(accessor->writesField());
    auto tables = Tables();
    // Three rounds, the classes interleaved: the first records, the later ones read in place (or,
    // past the records' capacity, through the accessor).
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < tables.size(); ++k) {
            SampleTable& table = *tables[k];
            // Each table and round gets its own number: round 2 with table 5 gives 205.25.
            // Quarters of this size are exact in a float, so the comparisons can ask for equality.
            const float written = static_cast<float>(round * 100 + static_cast<int>(k)) + 0.25f;
            ref.SetValue(AsTable(table), written);
            EXPECT_EQ(table.f, written) << "table " << k << " round " << round;
            // The member is now changed behind the reference's back, to the opposite sign. A
            // reference that returned the value it last wrote, and not the field's present
            // content, would be caught here.
            table.f = -written;
            const int before = accessor->reads;
            const float read = ref.GetValue(AsTable(table));
            // Only the first class is held to this. Later ones may find the records full, and they
            // are then allowed to go through the accessor in every round.
            if (round > 0 && k == 0) {
                EXPECT_EQ(accessor->reads, before) << "a recorded class reads in place";
            }
            EXPECT_EQ(read, -written) << "table " << k << " round " << round;
            EXPECT_EQ(read, accessor->GetValue(AsTable(table)));
        }
    }
    // Other members of the same objects are untouched.
    for (const auto& table : tables) EXPECT_EQ(table->i, 0);
}

TEST(FieldRecords, IntegerFieldsAndTwoAccessorsKeepTheirOwnRecords) {
    auto ints = std::make_shared<FieldInt>();
    auto floats = std::make_shared<FieldFloat>();
    const Struct<std::int32_t>::Ref intRef(ints);
    const Struct<float>::Ref floatRef(floats);
    // Both accessors see the same class, so the class alone cannot identify a record. If they
    // shared one, the float reference could be led to the int member.
    DerivedSample table;
    for (int n = 0; n < 3; ++n) {
        intRef.SetValue(&table, 7 + n);
        floatRef.SetValue(&table, 1.5f + static_cast<float>(n));
        EXPECT_EQ(table.i, 7 + n);
        EXPECT_EQ(table.f, 1.5f + static_cast<float>(n));
        EXPECT_EQ(intRef.GetValue(&table), 7 + n);
        EXPECT_EQ(floatRef.GetValue(&table), 1.5f + static_cast<float>(n));
    }
}

TEST(FieldRecords, ObjectReferencesReadAPointerFieldInPlace) {
    auto accessor = std::make_shared<FieldSelf>();
    const Class<SampleTable*>::Ref ref(accessor);
    auto tables = Tables();
    for (int round = 0; round < 2; ++round) {
        for (const auto& table : tables) {
            // The field starts out pointing at its own object, which gives each table a different
            // expected answer.
            EXPECT_EQ(ref.GetValue(AsTable(*table)), table.get());
            // A null in the field is an ordinary value and has to come back as null, not be taken
            // for a missing record. The pointer is put back afterwards so that the second round
            // starts from the same state.
            table->self = nullptr;
            EXPECT_EQ(ref.GetValue(AsTable(*table)), nullptr);
            table->self = table.get();
        }
    }
    // RecordedField gives the member's address for a class on record and null otherwise, so this
    // shows that the reads above really left a record.
    EXPECT_NE(accessor->RecordedField(AsTable(*tables[0])), nullptr);
}

// Which classes share a first slot is the linker's choice; with more classes than slots, some two
// do. Read alternately, both must read in place once recorded, not only the one recorded first.
TEST(FieldRecords, TwoClassesOnOneFirstSlotBothReadInPlaceWhenReadAlternately) {
    using variables::detail::CastSlot;
    using variables::detail::FieldRecords;
    using variables::detail::VtableOf;
    auto tables = Tables();
    // More classes than slots guarantees that at least two share a first slot, so the search below
    // must find a pair whatever addresses the linker chose.
    ASSERT_GT(tables.size(), FieldRecords::kSlots);
    SampleTable* first = nullptr;
    SampleTable* second = nullptr;
    // Compares every pair once, and both loops stop as soon as a pair is found. The slot is
    // computed from the vtable of the table part, since that is the pointer a reference is given.
    for (std::size_t a = 0; a < tables.size() && second == nullptr; ++a) {
        for (std::size_t b = a + 1; b < tables.size() && second == nullptr; ++b) {
            if (CastSlot(VtableOf(AsTable(*tables[a])), FieldRecords::kSlots) ==
                CastSlot(VtableOf(AsTable(*tables[b])), FieldRecords::kSlots)) {
                first = tables[a].get();
                second = tables[b].get();
            }
        }
    }
    ASSERT_NE(second, nullptr);
    auto accessor = std::make_shared<FieldFloat>();
    const Struct<float>::Ref ref(accessor);
    first->f = 1.0f;
    second->f = 2.0f;
    // The first read of each class records its field. The second one collides with the first on
    // their shared slot and must find a place without driving it out.
    EXPECT_EQ(ref.GetValue(AsTable(*first)), 1.0f);
    EXPECT_EQ(ref.GetValue(AsTable(*second)), 2.0f);
    // Taken after both classes have been recorded; from here on, any further call of the accessor
    // would show as a difference at the end.
    const int recordingReads = accessor->reads;
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(accessor->RecordedField(AsTable(*first)), &first->f) << n;
        EXPECT_EQ(accessor->RecordedField(AsTable(*second)), &second->f) << n;
        // The write goes to the second object only. The first must keep its 1.0, which would fail
        // if the two classes mixed up their records.
        ref.SetValue(AsTable(*second), static_cast<float>(n));
        EXPECT_EQ(ref.GetValue(AsTable(*second)), static_cast<float>(n));
        EXPECT_EQ(ref.GetValue(AsTable(*first)), 1.0f);
    }
    EXPECT_EQ(accessor->reads, recordingReads);
    // Even the first write was done in place, since the record left by a read serves writes too.
    EXPECT_EQ(accessor->writes, 0);
}

TEST(FieldRecords, AReadOnlyAccessorIgnoresWritesAndAConvertingOneIsAlwaysCalled) {
    auto readOnly = std::make_shared<FieldBoolReadOnly>();
    const Struct<bool>::Ref boolRef(readOnly);
    EXPECT_TRUE(readOnly->readsField());
    EXPECT_FALSE(readOnly->writesField());
    SampleTable table;
    EXPECT_FALSE(boolRef.GetValue(&table));
    for (int n = 0; n < 2; ++n) {
        boolRef.SetValue(&table, true);
        // The accessor drops the value. Had the reference used the read record for writing, the
        // member would have become true.
        EXPECT_FALSE(table.b);
    }
    // Both writes reached the accessor, although the earlier read had already recorded where the
    // member lies.
    EXPECT_EQ(readOnly->writes, 2);
    table.b = true;
    EXPECT_TRUE(boolRef.GetValue(&table));

    // This accessor asks for both kinds of direct access but returns an int member as a float, so
    // neither is granted, as the two checks below confirm.
    auto converting = std::make_shared<FieldIntAsFloat>();
    const Struct<float>::Ref floatRef(converting);
    EXPECT_FALSE(converting->readsField());
    EXPECT_FALSE(converting->writesField());
    table.i = 3;
    // Three reads make three calls, each converting 3 to 3.0f; no repetition turns them into reads
    // in place.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(floatRef.GetValue(&table), 3.0f);
    EXPECT_EQ(converting->reads, 3);
    floatRef.SetValue(&table, 9.0f);
    EXPECT_EQ(table.i, 9);
}

TEST(FieldRecords, TablesOfAnotherClassOrNoTableFailAsTheAccessorFailsAndRecordNothing) {
    auto accessor = std::make_shared<FieldFloat>();
    const Struct<float>::Ref ref(accessor);
    OtherTable other;
    // The second round repeats the failures to show that the first left no record behind: a table
    // of the wrong class must not be read at a remembered offset.
    for (int n = 0; n < 2; ++n) {
        EXPECT_THROW(ref.GetValue(&other), engine::NullReferenceException);
        EXPECT_THROW(ref.SetValue(&other, 1.0f), engine::NullReferenceException);
        EXPECT_THROW(ref.GetValue(nullptr), engine::NullReferenceException);
        EXPECT_THROW(ref.SetValue(nullptr, 1.0f), engine::NullReferenceException);
    }
    // Each round makes two failing reads, one on the wrong table and one on null, so two rounds
    // give 4, and the writes add up the same way. The counters rise before the accessor throws, so
    // the failing calls are included.
    EXPECT_EQ(accessor->reads, 4);
    EXPECT_EQ(accessor->writes, 4);
    // A copy of an accessor starts without records.
    SampleTable table;
    table.f = 2.0f;
    // This read has to come before the copy, so that the original holds a record which the copy
    // could wrongly take over.
    EXPECT_EQ(ref.GetValue(&table), 2.0f);
    const FieldFloat copy = *accessor;
    EXPECT_EQ(copy.RecordedField(&table), nullptr);
    // Copying took nothing from the original, whose record still points at the member of this very
    // table.
    EXPECT_EQ(accessor->RecordedField(&table), &table.f);
}

}  // namespace
