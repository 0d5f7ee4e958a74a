(name,Cycle Mill Profile)


M2
