#!/bin/sh
# Builds the getting-started program with pkg-config instead of CMake. Qt needs -fPIC.
set -e
c++ -std=c++17 -fPIC -o list-categories main.cpp $(pkg-config --cflags --libs calvix)
