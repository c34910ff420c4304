#pragma once
// The corpus files the corpus tests of this folder read, and a read of each
// up to the first fatal failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/corpus_files.h"

namespace animtest {

// The ".fbx" files of the corpus folder ("real" or "broken"), sorted.
inline std::vector<std::string> CorpusFiles(const char* part) {
    return fbxtest::FbxPathsIn(std::string(ONDREL_CORPUS_DIR) + "/" + part);
}

// Runs `read(path)` on each file, under a trace of its path, until one
// fails fatally.
template <typename Read> void ReadEach(const std::vector<std::string>& paths, Read read) {
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        read(path);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace animtest
