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

// A client reads the file as UTF-8 text and the reader cuts each value by the length in
// units of that text; a client that counts bytes instead sees it as one unit per byte. The
// export must read back the same either way.
for (const encoding of ['utf8', 'latin1']) {
    const parsed = AdifParser.parseAdi(bytes.toString(encoding));
    assert.deepStrictEqual(parsed.header,
        { text: 'VELKOR log export', adif_ver: '3.1.4', programid: 'VELKOR' }, encoding);
    const records = parsed.records || [];
    assert.strictEqual(records.length, expected.length, `number of records (${encoding})`);
    records.forEach((record, index) =>
        assert.deepStrictEqual(record, expected[index], `record ${index + 1} (${encoding})`));
}
console.log(`adif-parser-ts read ${expected.length} records, every field as exported`);
JS
