#!/usr/bin/env bash
# Remakes the TLS fixtures of the network tests: a self-signed certificate
# for the host name "localhost" (and no address), with its key. Valid for a
# century so that the tests do not age; no system trusts it.
set -euo pipefail
cd "$(dirname "$0")"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 36500 \
  -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost" \
  -keyout localhost.key -out localhost.pem
