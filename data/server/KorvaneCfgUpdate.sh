#!/bin/sh
# The demo server's stand-in for the configuration installer: it installs nothing.
echo "Korvane GPS Configuration Update 3.12 (demo): nothing to install"
