"""The matrix's two lists of outcomes that are not plain passes (README.md, "Lists").

A case matches a pattern when every key given is equal (a value ending in "*" is a prefix, a
tuple any of its values); tables.listed_reason finds the first pattern that matches.
"""

import tables

# Faults of today's program that other work mends; a case that fails and matches is reported
# "known" instead of "fail". One line each names the fault; shrink as the mends land. Those that
# come with new values of the cards' table stay beside them (tables.KNOWN_OPEN).
KNOWN_OPEN = list(tables.KNOWN_OPEN)

# Outcomes the program is asked to give that the rules would call unsound. A case is listed only
# when its one difference is exactly the one named: the ignored block's zeros in a backup or a
# duplicate, the faulted block of an ignored write or erase; any other difference fails.
LISTED = [
    (dict(operation="backup-*", event="read-fault/Ignore*"),
     "a block the person chose to Ignore is held in the backup as zeros and the run says success"),
    (dict(operation="duplicate", event="read-fault/Ignore*"),
     "a block the person chose to Ignore is copied as zeros and the run says success"),
    (dict(event="write-fault/Ignore*"),
     "a write the person chose to Ignore is skipped and the run says success"),
    (dict(event="erase-fault/Ignore*"),
     "an erase the person chose to Ignore leaves its block unerased and the run says success"),
]
