"""A host of the Python binding: three poems of the vocabulary argv[1], as
versifax FILE -N3 -I -S7 -L4 -W40 prints them, then the message of the file
argv[2], which does not load, and "went on"."""
import sys

import versifax

poet = versifax.Poet(path=sys.argv[1])
seed = 7
for _ in range(3):
    poem, next_seed = poet.compose(seed, lines=4, width=40)
    sys.stdout.write(f"\n\n-S{seed}\n{poem}")
    seed = next_seed
poet.close()
try:
    versifax.Poet(path=sys.argv[2])
except versifax.VersifaxError as error:
    sys.stdout.write(str(error))
print("went on")
