(name,Cycle Turn Threading)


M2
