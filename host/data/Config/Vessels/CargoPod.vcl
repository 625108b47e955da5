# Small cargo module without engines: docks by its port or hangs on a
# parent by its attachment point. Line format as in Corvette.vcl.

class CargoPod empty_mass=2500 max_propellant=0 pmi=1.2,1.2,0.8 size=2

dock pos=0,0,1.5 dir=0,0,1 rot=0,1,0
parent pos=0,1,0 dir=0,-1,0 rot=0,0,1
