'use strict';
// Validates every GraphQL document of the client against localcloud's schema with graphql-js,
// so that a client document and the stand-in cannot drift apart.
//   node validate_documents.js <src folder> <schema.graphql>
const fs = require('fs');
const { clientDocuments } = require('./client_documents');

function loadGraphql() {
  try {
    return require('graphql');
  } catch (error) {
    // The distribution's package installs outside node's own search path.
    return require('/usr/share/nodejs/graphql');
  }
}

const { buildSchema, parse, validate, specifiedRules } = loadGraphql();
const [sourceRoot, schemaFile] = process.argv.slice(2);
if (!sourceRoot || !schemaFile) {
  console.error('usage: validate_documents.js <src folder> <schema.graphql>');
  process.exit(2);
}

const schema = buildSchema(fs.readFileSync(schemaFile, 'utf8'));
const documents = clientDocuments(sourceRoot);
let failed = 0;
for (const document of documents) {
  let problems;
  try {
    problems = validate(schema, parse(document.text), specifiedRules).map((e) => e.message);
  } catch (error) {
    problems = [error.message];
  }
  if (problems.length) {
    failed++;
    console.log(`not ok ${document.where}\n${document.text}`);
    for (const problem of problems) console.log(`  - ${problem}`);
  }
}
// A scan that finds (almost) nothing has lost its way, not proven the documents right.
const minimum = Number(process.env.VAMU_MIN_DOCUMENTS || 40);
if (documents.length < minimum) {
  console.log(`only ${documents.length} documents found; expected at least ${minimum}`);
  failed++;
}
console.log(`${documents.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
