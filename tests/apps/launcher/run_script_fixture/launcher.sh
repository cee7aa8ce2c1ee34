#!/usr/bin/env bash
echo "fixture launcher ran with: $*"
