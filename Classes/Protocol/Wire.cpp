// Protocol helpers live beside the schema files.
