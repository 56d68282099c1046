#pragma once
// Where the test programs, probes, benchmarks and fuzz targets find the
// tree's files: the test data (tests/data), the fonts (content/fonts), the
// fuzz targets' folder (fuzz), the benchmarks' fixtures (bench/data) and the
// data package the build made (data.pak). The paths are set for the build in one translation
// unit (tree_paths.cpp), so that every other file compiles the same wherever
// the tree lies and a compiler cache serves any clone of it.
namespace test_support {

const char* TestDataFolder();
const char* FontsFolder();
const char* FuzzFolder();
const char* BenchDataFolder();
const char* DataPackagePath();

} // namespace test_support
