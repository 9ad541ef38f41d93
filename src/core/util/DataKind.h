#pragma once

// Data kinds: the code of a listing layout and its table. The numbers are
// stored and saved in settings; every other value answers like the Youa kind.
enum DataKind : int {
    KindGeneral = 0, // BaseData
    KindTaobao4 = 1, // BabyData
    KindTaobao5 = 2, // BabyNewData (staging; 5.x rows are kept in BabyData)
    KindPaipai = 3,  // PPData
    KindYoua = 4,    // YAData
};

// A stored number as a data kind: the known values as they are, anything
// else as the fallback.
inline DataKind DataKindOfStored(int stored, DataKind fallback = KindGeneral)
{
    return stored >= KindGeneral && stored <= KindYoua ? static_cast<DataKind>(stored) : fallback;
}
