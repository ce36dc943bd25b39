#!/bin/sh
# Regenerates the simulator's test certificates in tests/data/sim:
#   ca.pem/ca.key              the test CA that tests and the demo trust
#   server.pem/server.key      127.0.0.1 and localhost, signed by the test CA
#   other-ca.pem/other-ca.key  an unrelated CA
#   other-server.pem/.key      the same names, signed by the unrelated CA (must be rejected)
#   other-name.pem/.key        only gateway.invalid, signed by the test CA (must be rejected)
# All valid for 20 years. Usage: tools/gateway-sim/make-certs.sh
set -eu
out="$(cd "$(dirname "$0")/../.." && pwd)/tests/data/sim"
mkdir -p "$out"
cd "$out"
days=7300
ext="$(mktemp)"
trap 'rm -f "$ext" ./*.csr ./*.srl' EXIT
printf '%s\n' 'basicConstraints=CA:FALSE' 'keyUsage=digitalSignature,keyEncipherment' \
    'extendedKeyUsage=serverAuth' 'subjectAltName=IP:127.0.0.1,DNS:localhost' >"$ext"

make_ca() { # name subject
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
        -keyout "$1.key" -out "$1.pem" -subj "$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
}
make_server() { # name ca [extensions] [common name]
    openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$1.key" -out "$1.csr" \
        -subj "/O=zuvelo tests/CN=${4:-127.0.0.1}"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial \
        -days "$days" -sha256 -extfile "${3:-$ext}" -out "$1.pem"
}

make_ca ca "/O=zuvelo tests/CN=zuvelo test CA"
make_server server ca
make_ca other-ca "/O=unrelated/CN=unrelated test CA"
make_server other-server other-ca
sed 's/^subjectAltName=.*/subjectAltName=DNS:gateway.invalid/' "$ext" >"$ext.name"
make_server other-name ca "$ext.name" gateway.invalid
rm -f "$ext.name"
