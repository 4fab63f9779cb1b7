#!/bin/bash
# Every include points down: a file of a folder includes its own folder's files and those
# of the folders below it, never one above it nor a neighbour of the same layer (the shell
# composes those). Usage: include_layers.sh SRC_DIR
set -u
src=${1:?usage: include_layers.sh SRC_DIR}

# The layers, lowest first; folders on one line are neighbours of one layer.
layers=(
  "files"
  "runtime"
  "platform"
  "frontend"
  "screen"
  "play"
  "questions"
  "tutorial services widgets"
  "shell"
  "standins"
  "app"
  "driver"
  "web"
)
declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

faults=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${rank[$folder]+set} ]]; then
    echo "src/$folder/ is in no layer: name its place in $0"
    faults=$((faults + 1))
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
    [[ $target == */* ]] || continue  # a file of its own folder
    to=${target%%/*}
    [[ $to == "$folder" ]] && continue
    if [[ -z ${rank[$to]+set} ]]; then
      echo "${file#"$src"/}:$line includes $target, of no layer"
    elif (( rank[$to] >= rank[$folder] )); then
      echo "${file#"$src"/}:$line includes $target: $to/ is not below $folder/"
    else
      continue
    fi
    faults=$((faults + 1))
  done < <(grep -Hn '^#include "' "$dir"*)
done

if (( faults > 0 )); then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "every include points down"
