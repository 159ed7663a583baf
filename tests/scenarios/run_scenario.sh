#!/usr/bin/env bash
# Runs one scenario script in the headless game with a fresh data folder; passes on exit code 0.
set -u
binary=$1
script=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
"$binary" --headless --seed 1 --data-dir "$data" --script "$script"
