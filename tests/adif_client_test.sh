#!/usr/bin/env bash
# Reads an ADIF export back with an independent ADIF reader (the npm package adif-parser-ts)
# and compares every field of every record, and the header, with what the export must hold.
#
#   adif_client_test.sh EXPORT.adi EXPECTED.json NPM_PREFIX
#
# EXPECTED.json is the array of records, each an object from lower-case ADIF field name to
# value, written beside the export by AdifExport.WritesTheFileForTheClientCheck. NPM_PREFIX is
# the folder where adif-parser-ts was installed with `npm install --prefix`.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 EXPORT.adi EXPECTED.json NPM_PREFIX" >&2; exit 2; }

NODE_PATH="$3/node_modules" node - "$1" "$2" <<'JS'
const fs = require('fs');
const assert = require('assert');
const { AdifParser } = require('adif-parser-ts');

const [exportPath, expectedPath] = process.argv.slice(2);
const bytes = fs.readFileSync(exportPath);
const expected = JSON.parse(fs.readFileSync(expectedPath, 'utf8'));

// ADIF field lengths count bytes; the reader counts string units. Handing it one unit per
// byte makes it cut every value by its byte length, and each value is decoded afterwards.
const parsed = AdifParser.parseAdi(bytes.toString('latin1'));
const utf8 = (value) => Buffer.from(value, 'latin1').toString('utf8');

assert.deepStrictEqual(parsed.header,
    { text: 'VELKOR log export', adif_ver: '3.1.4', programid: 'VELKOR' });
const records = (parsed.records || []).map((record) =>
    Object.fromEntries(Object.entries(record).map(([name, value]) => [name, utf8(value)])));
assert.strictEqual(records.length, expected.length, 'number of records');
records.forEach((record, index) =>
    assert.deepStrictEqual(record, expected[index], `record ${index + 1}`));
console.log(`adif-parser-ts read ${records.length} records, every field as exported`);
JS
