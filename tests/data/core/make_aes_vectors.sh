#!/bin/bash
# Writes aes256_ecb.tsv: AES-256 ECB vectors (key, plaintext, ciphertext in hex)
# made with the openssl command-line tool. Run by hand when the vectors need to
# change; the tests only read the file and never call openssl.
set -euo pipefail
cd "$(dirname "$0")"
out=aes256_ecb.tsv
echo "# key (32 bytes)	plaintext	ciphertext" > "$out"
for blocks in 1 1 1 2 3 16; do
    key=$(openssl rand -hex 32)
    plain=$(openssl rand -hex $((16 * blocks)))
    cipher=$(echo -n "$plain" | xxd -r -p | openssl enc -aes-256-ecb -nopad -K "$key" | xxd -p | tr -d '\n')
    echo "$key	$plain	$cipher" >> "$out"
done
# Two equal blocks: ECB must give two equal cipher blocks.
key=$(openssl rand -hex 32)
block=$(openssl rand -hex 16)
cipher=$(echo -n "$block$block" | xxd -r -p | openssl enc -aes-256-ecb -nopad -K "$key" | xxd -p | tr -d '\n')
echo "$key	$block$block	$cipher" >> "$out"
