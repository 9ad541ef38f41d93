#pragma once

// What to do with a target file that exists already: the answers of the
// existing-file question. The "all" answers stand for every later file of the
// same job-list run; merge and merge-all make the writer append rows.
enum ExistingFileChoice {
    ChoiceOverwrite = 0,
    ChoiceMerge = 1,
    ChoiceCancel = 2,
    ChoiceOverwriteAll = 3,
    ChoiceMergeAll = 4,
    ChoiceIgnore = 5,
    ChoiceIgnoreAll = 6,
};

inline bool IsMergeChoice(ExistingFileChoice choice)
{
    return choice == ChoiceMerge || choice == ChoiceMergeAll;
}
