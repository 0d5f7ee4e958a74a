(name,Cycle Turn Grooving)


M2
