#!/bin/sh
# Builds the getting-started program with pkg-config instead of CMake. Qt needs -fPIC. The
# run-time path lets the program find libcalvix in a prefix the dynamic loader does not search.
set -e
c++ -std=c++17 -fPIC -o list-categories main.cpp $(pkg-config --cflags --libs calvix) \
    -Wl,-rpath,"$(pkg-config --variable=libdir calvix)"
